-- Views of the materials schema.

set client_min_messages = warning;

-- Active warehouses; an inactive warehouse is treated as not registered.
create or replace view vexor_mat.v_almoxarifado as
select a.codigo_almoxarifado,
       a.nome,
       a.codigo_empresa,
       a.codigo_objeto_custo,
       a.central,
       a.ativo
  from vexor_mat.almoxarifado a
 where a.ativo = 1;

-- Purchase requests with what the request windows show beside them.
-- ordem_compra: number of the purchase order issued for the request's purchase
-- process, 0 while there is none (> 0 = bought).
create or replace view vexor_mat.v_solicitacao_compra_usuario as
select s.*,
       coalesce(oc.numero_ordem_compra, 0) ordem_compra,
       m.nome material,
       f.nome familia,
       g.nome grupo,
       u.descricao unidade_medida,
       os.descricao_ordem_servico,
       case s.forma
         when 1 then 'Solicitação do Usuário'
         when 2 then 'Ponto de Reposição'
         when 3 then 'Requisição de Material'
         else 'Outras'
       end descricao_origiem
  from vexor_mat.solicitacao_compra s
  join vexor_mat.material m on m.codigo_material = s.codigo_material
  join vexor_mat.familia f on f.codigo_familia = m.codigo_familia
  join vexor_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
  left join vexor_mat.unidade_medida u
    on u.codigo_unidade_medida = coalesce(s.codigo_unidade_medida, m.codigo_unidade_medida)
  left join vexor_mat.ordem_compra oc
    on oc.ano_ordem_compra = s.ano_processo and oc.numero_ordem_compra = s.numero_processo
  left join vexor_man.ordem_servico os on os.sequencial_ordem_servico = s.sequencial_ordem_servico;
