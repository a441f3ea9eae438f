-- Attachments of purchase requests: quotes, a technical specification and a
-- comparison sheet on the first requests of each company, so the page "Anexos"
-- has files to describe, flag, view and delete. Runs after the requests exist;
-- adds nothing to a request that already has attachments.

create temp table t_anexo_modelo (n int, nome_arquivo varchar(255), observacao varchar(255), enviar smallint,
                                  conteudo bytea);
insert into t_anexo_modelo values
  (1, 'orçamento fornecedor.pdf', 'Orçamento recebido por e-mail', 1,
   convert_to(E'%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n'
              || E'2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n'
              || '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 4 0 R'
              || E'/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>>>endobj\n'
              || E'4 0 obj<</Length 62>>stream\nBT /F1 16 Tf 72 770 Td (Orcamento - 10 un - R$ 1.250,00) Tj ET\n'
              || E'endstream endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n', 'UTF8')),
  (2, 'especificação técnica.txt', 'Especificação para a cotação', 1,
   convert_to(E'Especificação técnica\n\nMaterial conforme desenho anexo; entregar com certificado de qualidade.\n'
              || E'Prazo máximo: 15 dias.\n', 'UTF8')),
  (3, 'cotações.csv', 'Comparativo interno de cotações', 0,
   convert_to(E'fornecedor;preço unitário;prazo\nRolamentos Brasil;125,00;10\nDistribuidora Sul;131,90;7\n', 'UTF8'));

insert into vexor_mat.solicitacao_compra_anexos
  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo, observacao, anexo,
   enviar_fornecedor, usuario, data)
select nextval('vexor_mat.sq_solicitacao_compra_anexos'), s.ano_solicitacao, s.numero_solicitacao,
       m.nome_arquivo, m.observacao, m.conteudo, m.enviar, coalesce(s.codigo_usuario, 'COMPRAS'),
       date_trunc('day', s.data)
  from (select s.*, row_number() over (partition by s.codigo_empresa order by s.ano_solicitacao, s.numero_solicitacao) rn
          from vexor_mat.solicitacao_compra s) s
  join t_anexo_modelo m on m.n <= 1 + (s.rn - 1) % 3
 where s.rn <= 4
   and not exists (select 1 from vexor_mat.solicitacao_compra_anexos a
                    where a.ano_solicitacao = s.ano_solicitacao and a.numero_solicitacao = s.numero_solicitacao)
 order by s.ano_solicitacao, s.numero_solicitacao, m.n;

drop table t_anexo_modelo;
