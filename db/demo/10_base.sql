-- Demo data of the shared schemas: users and rights, companies, accounting, cost objects,
-- employees, fleet, customers, products. Fixed sizes; keys numbered from 1.
-- Run by db/demo/load with psql -v ON_ERROR_STOP=1 -v orders=N.

SET client_min_messages = warning;
SELECT setseed(0.42);

-- Login roles of the demo users. Their passwords are generated outside the checkout by
-- scripts/db passwords, which ./run demo calls; until then they come in through the socket.
DO $$
DECLARE
  u text;
BEGIN
  FOREACH u IN ARRAY ARRAY['ADMIN', 'JSILVA', 'MSOUZA', 'PLANEJADOR', 'ALMOXARIFE', 'SUPERVISOR'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = u) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', u);
    END IF;
    EXECUTE format('GRANT vexor_user TO %I', u);
  END LOOP;
END
$$;

------------------------------------------------------------------------------------------
-- Companies
------------------------------------------------------------------------------------------

INSERT INTO vexor_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, inscricao_estadual,
                               endereco, bairro, cidade, uf, cep, telefone, logotipo) VALUES
 (1, 'Metalúrgica Vale do Aço Ltda', 'Metalúrgica Vale do Aço', '17.254.309/0001-62', '313.458.221.0018',
  'Av. Pedro Linhares Gomes, 5431', 'Distrito Industrial', 'Ipatinga', 'MG', '35160-290', '(31) 3822-4100',
  decode('89504e470d0a1a0a0000000d49484452000000600000003008020000006174e898000000b44944415478daeddbc10980300c40d10ee1388ee8ce0a9e45a3b6a0c90b391602eff8a16d9a177bb20d410868dde7fce93a6cbe79f70008530808530808530808538b1fabc9d4ee9ea9c3f410a80ed32ba00a4c1d8072337503cacad419281fd310a04c4c038172300d07fa3bd3410fc2740184290484290484e94693aec9a4496bd29ab426ad496bd29ab426ad496bd29ab426ad496bd29ab426ad496bd29834694d5a93d6a435694d5a932ed7a4addf3e0f7703775997a568b62beb0000000049454e44ae426082', 'hex')),
 (2, 'Indústria de Alimentos Serra Azul S.A.', 'Serra Azul Alimentos', '43.812.977/0001-05', '622.104.387.112',
  'Rodovia Anhanguera, km 298', 'Jardim Zara', 'Ribeirão Preto', 'SP', '14079-000', '(16) 3968-2200',
  decode('89504e470d0a1a0a0000000d49484452000000600000003008020000006174e898000000b64944415478daeddb310a85301045d12ccc85b96c6b2b85df8a8e9ac077e6c02b0303a7bc90d6e6c9ce862004b4aecbbef3a7bf3723f69f770f8030858030858030858030b5f8b1a24c77cfd4617a085487e9155005a60e40b999ba016565ea0c948f69085026a68140399886037d9de9a00761ba00c21402c21402c274a349d764d2a435694d5a93d6a435694d5a93d6a435694d5a93d6a435694d5a93d6a435694c9ab426ad496bd29ab426ad49976bd2e6b7cfc36d473d787b2b8e052b0000000049454e44ae426082', 'hex')),
 (3, 'Cerâmica Santa Luzia Ltda', 'Cerâmica Santa Luzia', '02.996.541/0001-87', '001.337.892.0054',
  'Rua das Olarias, 120', 'Vila Operária', 'Santa Luzia', 'MG', '33030-110', '(31) 3641-7788',
  decode('89504e470d0a1a0a0000000d49484452000000600000003008020000006174e898000000bb4944415478daeddb310a83401086d13d440e91b37bbf343651482b3aea2e9899077fb930f0ca0fb64def97edac2108017de7cfbafda7bf3723f6ccbb1b40984240984240984240985afc584da676f64c1da68b4075986e015560ea00949ba91b5056a6ce40f998860065621a0894836938d0bf336df4204c0740984240984240984e34e99a4c9ab426ad496bd29ab426ad496bd29ab426ad496bd29ab426ad496bd29ab4268d4993d6a435694d5a93d6a435e9724ddafcf6b9b805064424b94b0891050000000049454e44ae426082', 'hex'));

-- The ceramics plant is a branch of the steel works.
INSERT INTO vexor_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (1, 3);

INSERT INTO vexor.config_vexor (id, layout_os, plano_contas_unificado, utiliza_requisicao,
                                utiliza_requisicao_funcionario, utiliza_baixa_solicit_compra,
                                utiliza_lead_time, utiliza_grupo_contas, utiliza_replicacao_dados,
                                data_solicitacao_compra, nome_sistema)
VALUES (1, 'LAYOUT_A', 0, 0, 1, 1, 0, 0, 0, 1, 'Vexor ERP');

------------------------------------------------------------------------------------------
-- Cost objects (80): areas, production lines and support sectors of the three plants
------------------------------------------------------------------------------------------

INSERT INTO vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, sigla, ativo)
SELECT i,
       (ARRAY['Manutenção Mecânica', 'Manutenção Elétrica', 'Laminação a Frio - Linha 1',
              'Laminação a Frio - Linha 2', 'Laminação a Quente', 'Forno de Reaquecimento',
              'Aciaria - Convertedor', 'Lingotamento Contínuo', 'Decapagem', 'Galvanização',
              'Expedição de Bobinas', 'Utilidades - Caldeiras', 'Utilidades - Ar Comprimido',
              'Estação de Tratamento de Água', 'Estação de Tratamento de Efluentes',
              'Subestação Principal', 'Oficina de Usinagem', 'Caldeiraria', 'Pontes Rolantes',
              'Almoxarifado Central', 'Laboratório de Qualidade', 'Administração Industrial',
              'Segurança do Trabalho', 'Pátio de Sucata', 'Refrigeração Industrial',
              'Linha de Envase 1', 'Linha de Envase 2', 'Cozimento e Extrusão',
              'Secadores', 'Embalagem Secundária', 'Câmaras Frias', 'Recebimento de Grãos',
              'Moagem', 'Misturadores', 'Paletização', 'Pasteurização',
              'Preparação de Massa', 'Extrusora de Tijolos', 'Forno Túnel', 'Secador Contínuo'])
         [1 + (i - 1) % 40]
       || CASE WHEN i > 40 THEN ' - Turno B' ELSE '' END,
       CASE WHEN (i - 1) % 40 < 25 THEN 1 WHEN (i - 1) % 40 < 36 THEN 2 ELSE 3 END,
       'OC' || lpad(i::text, 3, '0'),
       CASE WHEN i IN (24, 64, 78) THEN 0 ELSE 1 END
  FROM generate_series(1, 80) i;

------------------------------------------------------------------------------------------
-- Chart of accounts per company, commitments, apportionment
------------------------------------------------------------------------------------------

-- Synthetic levels 3, 3.1, 3.1.01 and 16 analytic accounts under them, for each company.
WITH contas(n, conta, formatada, descricao, nivel) AS (
  VALUES (1, 3, '3', 'Custos', 1),
         (2, 31, '3.1', 'Custos de Produção', 2),
         (3, 3101, '3.1.01', 'Materiais e Serviços de Manutenção', 3),
         (4, 3101001, '3.1.01.001', 'Peças e Componentes Mecânicos', 4),
         (5, 3101002, '3.1.01.002', 'Material Elétrico', 4),
         (6, 3101003, '3.1.01.003', 'Rolamentos e Mancais', 4),
         (7, 3101004, '3.1.01.004', 'Lubrificantes e Graxas', 4),
         (8, 3101005, '3.1.01.005', 'Ferramentas e Utensílios', 4),
         (9, 3101006, '3.1.01.006', 'EPIs e Uniformes', 4),
         (10, 3101007, '3.1.01.007', 'Material de Solda', 4),
         (11, 3101008, '3.1.01.008', 'Tubos, Conexões e Válvulas', 4),
         (12, 3101009, '3.1.01.009', 'Instrumentação e Automação', 4),
         (13, 3101010, '3.1.01.010', 'Correias e Transmissão', 4),
         (14, 3101011, '3.1.01.011', 'Refratários', 4),
         (15, 3101012, '3.1.01.012', 'Serviços de Terceiros - Manutenção', 4),
         (16, 3101013, '3.1.01.013', 'Material de Limpeza Industrial', 4),
         (17, 3101014, '3.1.01.014', 'Produtos Químicos', 4),
         (18, 3101015, '3.1.01.015', 'Pneus e Peças de Veículos', 4),
         (19, 3101016, '3.1.01.016', 'Material de Construção Civil', 4))
INSERT INTO vexor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, conta_formatada,
                                      descricao, codigo_conta_pai, tipo, ativo)
SELECT (e - 1) * 19 + c.n, e, c.conta, c.formatada, c.descricao,
       CASE c.nivel WHEN 1 THEN NULL WHEN 2 THEN (e - 1) * 19 + 1 WHEN 3 THEN (e - 1) * 19 + 2
                    ELSE (e - 1) * 19 + 3 END,
       CASE WHEN c.nivel < 4 THEN 'S' ELSE 'A' END,
       1
  FROM generate_series(1, 3) e CROSS JOIN contas c
 ORDER BY 1;

-- A commitment per analytic account (same code as the account number) and a few older
-- commitments of the financial plan.
INSERT INTO vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, codigo_conta_contabil,
                               tipo_empenho_financeiro, ativo)
SELECT c.conta, c.descricao, NULL, c.codigo_conta_contabil, 1,
       CASE WHEN c.conta = 3101016 THEN 0 ELSE 1 END
  FROM vexor_fis.conta_contabil c
 WHERE c.codigo_empresa = 1 AND c.tipo = 'A';
INSERT INTO vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, tipo_empenho_financeiro, ativo) VALUES
 (101, 'Manutenção Preventiva - Materiais', 1, 1, 1),
 (102, 'Manutenção Corretiva - Materiais', 1, 1, 1),
 (103, 'Reformas e Melhorias', 1, 1, 1),
 (104, 'Despesas Administrativas', 1, 2, 1),
 (105, 'Investimentos em Equipamentos', 1, 2, 0);

-- Accounts whose costs are apportioned to particular cost objects.
INSERT INTO vexor_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo, percentual)
SELECT c.codigo_conta_contabil, oc.codigo_objeto_custo, 100
  FROM vexor_fis.conta_contabil c
  JOIN vexor_ger.objeto_custo oc ON oc.codigo_empresa = c.codigo_empresa
 WHERE c.tipo = 'A'
   AND ((c.conta = 3101011 AND oc.descricao LIKE 'Forno%')
     OR (c.conta = 3101014 AND oc.descricao LIKE 'Estação%')
     OR (c.conta = 3101006 AND oc.codigo_objeto_custo IN (23, 63))
     OR (c.conta = 3101015 AND oc.codigo_objeto_custo = 11));

------------------------------------------------------------------------------------------
-- Employees (60); the first six are the demo users
------------------------------------------------------------------------------------------

INSERT INTO vexor_rh.funcionario (codigo_funcionario, nome, username, situacao, id_entidade, codigo_empresa,
                                  codigo_objeto_custo, cargo, data_admissao, email,
                                  excluir_requisicao, permite_alterar_requisicao)
SELECT i,
       CASE i WHEN 1 THEN 'CARLOS EDUARDO MENDES'
              WHEN 2 THEN 'JOÃO CARLOS DA SILVA'
              WHEN 3 THEN 'MARIA APARECIDA DE SOUZA'
              WHEN 4 THEN 'RICARDO PEREIRA LIMA'
              WHEN 5 THEN 'ANTÔNIO FERREIRA COSTA'
              WHEN 6 THEN 'PAULO ROBERTO ALVES'
              ELSE CASE WHEN i % 9 = 4 THEN
                   (ARRAY['ADRIANA', 'FERNANDA', 'JULIANA', 'PATRÍCIA', 'LUCIANA', 'SIMONE'])[1 + (i * 7) % 6]
                   || ' ' ||
                   (ARRAY['APARECIDA', 'CRISTINA', 'DE JESUS', 'MARIA', 'DOS SANTOS'])[1 + (i / 9) % 5]
                   || ' ' ||
                   (ARRAY['OLIVEIRA', 'SANTOS', 'PEREIRA', 'RODRIGUES', 'ALMEIDA', 'NASCIMENTO', 'LIMA',
                          'ARAÚJO', 'FERNANDES', 'CARVALHO'])[1 + (i * 3) % 10]
              ELSE (ARRAY['JOSÉ', 'ANDERSON', 'FRANCISCO', 'LUCAS', 'MARCOS', 'RAFAEL', 'EDSON',
                          'GILBERTO', 'WAGNER', 'SEBASTIÃO', 'CLÁUDIO', 'LUIZ', 'ROBERTO', 'DANIEL',
                          'RODRIGO', 'VALDIR', 'SANDRO', 'ALEXANDRE', 'MÁRCIO', 'RENATO', 'WELLINGTON',
                          'GERALDO', 'EDUARDO'])[1 + (i * 7) % 23]
                   || ' ' ||
                   (ARRAY['APARECIDO', 'HENRIQUE', 'AUGUSTO', 'DE JESUS', 'ANTÔNIO', 'CARLOS',
                          'LUIZ', 'FERNANDO', 'JOSÉ', 'DOS SANTOS', 'ROBERTO'])[1 + (i * 5) % 11]
                   || ' ' ||
                   (ARRAY['OLIVEIRA', 'SANTOS', 'PEREIRA', 'RODRIGUES', 'ALMEIDA', 'NASCIMENTO', 'LIMA',
                          'ARAÚJO', 'FERNANDES', 'CARVALHO', 'GOMES', 'MARTINS', 'ROCHA', 'RIBEIRO',
                          'BARBOSA', 'CARDOSO', 'TEIXEIRA', 'MOREIRA', 'CORREIA', 'PINTO'])[1 + (i * 3) % 20]
              END
       END,
       (ARRAY['ADMIN', 'JSILVA', 'MSOUZA', 'PLANEJADOR', 'ALMOXARIFE', 'SUPERVISOR'])[i],
       CASE WHEN i IN (17, 33, 48, 55) THEN '2' WHEN i IN (29, 51) THEN '3' ELSE '1' END,
       1000 + i,
       CASE WHEN i <= 40 THEN 1 WHEN i <= 52 THEN 2 ELSE 3 END,
       CASE WHEN i <= 6 THEN (ARRAY[22, 1, 1, 1, 20, 1])[i]
            WHEN i <= 40 THEN (ARRAY[1, 2, 17, 18, 19, 12])[1 + i % 6]
            WHEN i <= 52 THEN 26 + i % 8
            ELSE 37 + i % 4 END,
       CASE i WHEN 1 THEN 'Analista de Sistemas' WHEN 2 THEN 'Mecânico de Manutenção III'
              WHEN 3 THEN 'Engenheira de Manutenção' WHEN 4 THEN 'Planejador de Manutenção'
              WHEN 5 THEN 'Almoxarife' WHEN 6 THEN 'Supervisor de Manutenção'
              ELSE (ARRAY['Mecânico de Manutenção I', 'Mecânico de Manutenção II', 'Eletricista de Manutenção',
                          'Eletricista Montador', 'Soldador', 'Caldeireiro', 'Lubrificador', 'Instrumentista',
                          'Torneiro Mecânico', 'Ajudante de Manutenção', 'Técnico em Mecânica',
                          'Técnico em Eletrotécnica', 'Operador de Produção', 'Líder de Turno'])[1 + i % 14]
       END,
       (localtimestamp(0) - ((200 + i * 97) % 6000) * interval '1 day')::date,
       lower(CASE WHEN i <= 6 THEN (ARRAY['carlos.mendes', 'joao.silva', 'maria.souza', 'ricardo.lima',
                                         'antonio.costa', 'paulo.alves'])[i]
                  ELSE 'func' || i END) || '@valedoaco.com.br',
       CASE WHEN i IN (1, 6) THEN 1 ELSE 0 END,
       CASE WHEN i IN (1, 6) THEN 1 ELSE 0 END
  FROM generate_series(1, 60) i;

-- The supervisor leads the mechanics and electricians of the steel works, the engineer
-- the planner.
INSERT INTO vexor_rh.funcionario_subordinado (codigo_funcionario, codigo_subordinado)
SELECT 6, i FROM generate_series(7, 40) i
UNION ALL SELECT 6, 2
UNION ALL SELECT 3, 4
UNION ALL SELECT 3, 6;

-- Cost objects each employee may charge: his own, plus the maintenance sectors for the
-- maintenance staff and everything of his company for the demo users.
INSERT INTO vexor_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario)
SELECT DISTINCT oc.codigo_objeto_custo, f.codigo_funcionario
  FROM vexor_rh.funcionario f
  JOIN vexor_ger.objeto_custo oc
    ON oc.codigo_objeto_custo = f.codigo_objeto_custo
    OR (f.codigo_funcionario <= 6 AND oc.codigo_empresa IN (1, 2))
    OR (f.codigo_funcionario = 1 AND oc.codigo_empresa = 3)
    OR (f.codigo_empresa = 1 AND oc.codigo_objeto_custo IN (1, 2, 17, 18));

-- Preferences of the demo users (the default requisition movement type is filled in by the
-- materials data when its movement types exist).
INSERT INTO vexor.usuario_preferencias (id_entidade, tipo_mov_requisicao_default, codigo_empresa_default)
SELECT 1000 + i, NULL, 1 FROM generate_series(1, 6) i;

------------------------------------------------------------------------------------------
-- Rights of the demo users
------------------------------------------------------------------------------------------

INSERT INTO vexor.usuario_empresa (usuario, codigo_empresa)
SELECT u, e
  FROM unnest(ARRAY['ADMIN', 'JSILVA', 'MSOUZA', 'PLANEJADOR', 'ALMOXARIFE', 'SUPERVISOR']) u
 CROSS JOIN generate_series(1, 3) e
 WHERE u IN ('ADMIN', 'MSOUZA', 'SUPERVISOR') OR e IN (1, 3) AND u <> 'JSILVA' OR (u = 'JSILVA' AND e = 1);

-- JSILVA may not delete; ALMOXARIFE only looks at maintenance data.
INSERT INTO vexor.permissao_usuario (usuario, no_insert, no_update, no_delete) VALUES
 ('JSILVA', 0, 0, 1),
 ('ALMOXARIFE', 0, 0, 1);

INSERT INTO vexor.permissao_tela (usuario, tela, acao, permitido) VALUES
 ('ADMIN', '*', '*', 1),
 ('SUPERVISOR', '*', '*', 1),
 ('MSOUZA', '*', '*', 1),
 ('PLANEJADOR', '*', 'print', 1),
 ('ALMOXARIFE', '*', 'print', 1),
 ('JSILVA', '*', 'print', 1),
 ('JSILVA', 'F_RelatorioExportar', 'print', 0);

------------------------------------------------------------------------------------------
-- Fixed assets, fleet, customers, products
------------------------------------------------------------------------------------------

-- Assets 1..120 are plant machines (linked to equipment by the maintenance data),
-- 121..135 vehicles.
INSERT INTO vexor_fis.bem (id_bem, codigo_bem, descricao, codigo_empresa, codigo_objeto_custo,
                           data_aquisicao, valor_aquisicao, data_baixa)
SELECT i, 50000 + i,
       CASE WHEN i <= 120 THEN 'Máquina/equipamento industrial - patrimônio ' || (50000 + i)
            ELSE (ARRAY['Caminhão Mercedes-Benz Atego 2426', 'Caminhão VW Constellation 24.280',
                        'Empilhadeira Hyster H50FT', 'Empilhadeira Toyota 8FGU25', 'Pá carregadeira Caterpillar 924K',
                        'Caminhonete Toyota Hilux CD', 'Fiat Strada Working', 'Ônibus Marcopolo Volare W9',
                        'Caminhão Munck Ford Cargo 2429', 'Retroescavadeira JCB 3CX', 'Trator Massey Ferguson 4275',
                        'Caminhão pipa VW 17.190', 'Renault Master Furgão', 'Volkswagen Saveiro CS', 'Guindaste Madal MD 40'])
                 [i - 120]
       END,
       CASE WHEN i <= 120 THEN 1 + (i % 3) ELSE 1 END,
       NULL,
       (localtimestamp(0) - ((300 + i * 53) % 4000) * interval '1 day')::date,
       round((15000 + (i * 7919) % 480000)::numeric, 2),
       CASE WHEN i IN (37, 88, 133) THEN (localtimestamp(0) - (i % 200) * interval '1 day')::date END
  FROM generate_series(1, 135) i;

INSERT INTO vexor_fro.equipamento (codigo_equipamento, descricao, numero_placa, marca, modelo,
                                   ano_fabricacao, id_bem, codigo_empresa, ativo_inativo)
SELECT i, b.descricao,
       (ARRAY['HMK', 'GTR', 'PQA', 'OWB', 'HNZ', 'QPL', 'RTU', 'GXE'])[1 + i % 8] || '-'
         || (1000 + (i * 3571) % 9000)::text,
       split_part(b.descricao, ' ', 2), split_part(b.descricao, ' ', 3),
       2008 + i % 15, b.id_bem, 1,
       CASE WHEN i = 13 THEN 'I' ELSE 'A' END
  FROM generate_series(1, 15) i
  JOIN vexor_fis.bem b ON b.id_bem = 120 + i;

INSERT INTO vexor_fro.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, codigo_equipamento,
                                     codigo_empresa, descricao, data_abertura, data_encerramento)
SELECT i, 7000 + i, 1 + (i * 7) % 15, 1,
       (ARRAY['Revisão dos 20.000 km', 'Troca de óleo e filtros', 'Troca de pastilhas de freio',
              'Alinhamento e balanceamento', 'Reparo no sistema de arrefecimento', 'Troca de pneus dianteiros',
              'Revisão do sistema hidráulico', 'Troca da embreagem', 'Reparo elétrico - alternador',
              'Inspeção anual de segurança'])[1 + i % 10],
       localtimestamp(0) - (i * 17 % 900) * interval '1 day',
       CASE WHEN i % 4 <> 0 THEN localtimestamp(0) - (i * 17 % 900 - 3) * interval '1 day' END
  FROM generate_series(1, 60) i;

INSERT INTO vexor_fin.cliente (codigo_cliente, razao_social, nome_fantasia, cgc, cidade, uf, ativo)
SELECT i,
       (ARRAY['Distribuidora', 'Comercial', 'Atacadista', 'Construtora', 'Indústria Metalúrgica',
              'Supermercados', 'Transportadora', 'Serralheria'])[1 + i % 8] || ' '
       || (ARRAY['Horizonte', 'Boa Vista', 'Santa Clara', 'Três Irmãos', 'Triângulo', 'Mantiqueira',
                 'Paraopeba', 'São Francisco', 'Bandeirantes', 'Cerrado', 'Ouro Verde', 'Vale Verde'])[1 + i % 12]
       || CASE WHEN i % 3 = 0 THEN ' Ltda' ELSE ' Eireli' END,
       NULL,
       lpad(((i * 7919) % 99)::text, 2, '0') || '.' || lpad(((i * 104729) % 999)::text, 3, '0') || '.'
         || lpad(((i * 1299709) % 999)::text, 3, '0') || '/0001-' || lpad((i * 37 % 99)::text, 2, '0'),
       (ARRAY['Belo Horizonte', 'Contagem', 'Uberlândia', 'Campinas', 'São Paulo', 'Goiânia',
              'Ribeirão Preto', 'Juiz de Fora'])[1 + i % 8],
       (ARRAY['MG', 'MG', 'MG', 'SP', 'SP', 'GO', 'SP', 'MG'])[1 + i % 8],
       1
  FROM generate_series(1, 30) i;

-- Products sold in boxes; CODIGO_MATERIAL refers to the materials data (codes 1..20).
INSERT INTO vexor_ven.produto (codigo_produto, descricao, codigo_material, codigo_unidade_medida, quantidade_caixa)
SELECT i, 'Produto ' || i || ' - caixa com ' || (ARRAY[6, 10, 12, 20, 24, 50])[1 + i % 6] || ' unidades',
       i, 'CX', (ARRAY[6, 10, 12, 20, 24, 50])[1 + i % 6]
  FROM generate_series(1, 20) i;

-- Keys of later inserts continue after the demo rows.
SELECT setval('vexor_fis.sq_conta_contabil', (SELECT max(codigo_conta_contabil) FROM vexor_fis.conta_contabil)),
       setval('vexor_fis.sq_bem', (SELECT max(id_bem) FROM vexor_fis.bem)),
       setval('vexor_ger.sq_objeto_custo', (SELECT max(codigo_objeto_custo) FROM vexor_ger.objeto_custo)),
       setval('vexor_rh.sq_funcionario', (SELECT max(codigo_funcionario) FROM vexor_rh.funcionario)),
       setval('vexor_fro.sq_equipamento', (SELECT max(codigo_equipamento) FROM vexor_fro.equipamento)),
       setval('vexor_fro.sq_ordem_servico', (SELECT max(sequencial_ordem_servico) FROM vexor_fro.ordem_servico)),
       setval('vexor_fin.sq_cliente', (SELECT max(codigo_cliente) FROM vexor_fin.cliente)),
       setval('vexor_ven.sq_produto', (SELECT max(codigo_produto) FROM vexor_ven.produto));
