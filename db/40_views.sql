-- Views outside vexor_mat, and the small pure functions they are built on (defined here
-- because views are created before the other routines).

SET client_min_messages = warning;

-- Situation of a service order from its own columns, one letter:
--   E Encerrada      DATA_ENCERRAMENTO is set (closing wins over everything);
--   P Pré-Encerrada  PRE_ENCERRADO = '1';
--   F Fixa           NORMAL_FIXA = 'F' (a standing order that stays open);
--   N Nova           no maintenance responsible assigned yet (CODIGO_RESPONSAVEL_MANUTENCAO null);
--   A Aberta         otherwise.
-- Immutable and inlinable, so it costs nothing per row.
CREATE OR REPLACE FUNCTION vexor_man.situacao_ordem(
    p_data_encerramento timestamp, p_pre_encerrado varchar, p_normal_fixa varchar,
    p_codigo_responsavel integer)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT (CASE WHEN p_data_encerramento IS NOT NULL THEN 'E'
               WHEN p_pre_encerrado = '1' THEN 'P'
               WHEN p_normal_fixa = 'F' THEN 'F'
               WHEN p_codigo_responsavel IS NULL THEN 'N'
               ELSE 'A' END)::varchar
$$;

-- A duration kept as a number of days (stop times: 1 hour = 1/24) as the text "HH:MM";
-- hours go beyond 24 (and beyond two digits) rather than wrapping. A null gives ":", the
-- text the client treats as "nothing typed, keep the stored value".
CREATE OR REPLACE FUNCTION vexor.converte_numero_em_horas(p_dias numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  -- Whole minutes as bigint: numeric division and mod cost the order list dearly per row.
  SELECT CASE WHEN p_dias IS NULL THEN ':'
              ELSE (CASE WHEN p_dias < 0 THEN '-' ELSE '' END)
                   -- two digits at least; lpad would cut 120 hours down to "12"
                   || CASE WHEN round(abs(p_dias) * 1440)::bigint < 600 THEN '0' ELSE '' END
                   || (round(abs(p_dias) * 1440)::bigint / 60)::text
                   || ':' || lpad((round(abs(p_dias) * 1440)::bigint % 60)::text, 2, '0')
         END::varchar
$$;
CREATE OR REPLACE FUNCTION vexor.converte_numero_em_horas(p_dias double precision) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT vexor.converte_numero_em_horas(p_dias::numeric)
$$;

-- Service orders with the texts of everything they refer to (printouts, last intervention).
-- CODIGO_OBJETO_INDUSTRIA is the equipment's code (CODIGO_CTE), NUMERO_TAG its TAG and
-- NUMERO_TAG_PAI the TAG of the equipment it is mounted on.
CREATE OR REPLACE VIEW vexor_man.v_ordem_servico AS
SELECT os.sequencial_ordem_servico,
       os.numero_ordem_servico,
       os.descricao_ordem_servico,
       os.data_abertura,
       os.data_encerramento,
       os.data_pre_encerramento,
       os.codigo_empresa,
       emp.razao_social,
       os.codigo_funcionario,
       fun.nome AS nome_funcionario,
       fun.username AS username_funcionario,
       os.codigo_objeto_custo,
       oc.descricao AS descricao_objeto_custo,
       os.sequencial_objeto_industria,
       oi.codigo_cte AS codigo_objeto_industria,
       oi.descricao AS descricao_objeto_industria,
       oi.numero_tag,
       pai.numero_tag AS numero_tag_pai,
       os.sequencial_risco,
       ris.codigo_risco,
       ris.descricao AS descricao_risco,
       CASE WHEN ris.exige_atr = 'S' THEN 'SIM' ELSE 'NÃO' END::varchar(3) AS exige_atr,
       os.sequencial_providencia,
       pro.codigo_providencia,
       pro.descricao AS descricao_providencia,
       os.sequencial_seguranca,
       seg.codigo_seguranca,
       seg.descricao AS descricao_seguranca,
       os.sequencial_prioridade,
       pri.codigo_prioridade,
       pri.descricao AS descricao_prioridade,
       os.sequencial_tipo_manutencao,
       tm.codigo_tipo_manutencao,
       tm.descricao AS descricao_tipo_manutencao,
       tm.tipo_manutencao,
       os.sequencial_procedimento_padrao,
       pp.codigo_procedimento_padrao,
       pp.descricao AS descricao_procedimento_padrao,
       (pp.codigo_procedimento_padrao || ' - ' || pp.descricao)::varchar(120) AS procedimento_padrao,
       to_char(pp.tempo_execucao_padrao, 'HH24:MI:SS') AS hr_execucao_padrao,
       os.codigo_responsavel_manutencao,
       res.nome AS nome_responsavel,
       os.codigo_responsavel2_manutencao,
       res2.nome AS nome_responsavel2,
       os.propria_terceiro,
       os.interno_externo,
       os.normal_fixa,
       os.obra,
       os.obracivmec,
       os.observacao,
       os.emprestimo,
       os.pre_encerrado,
       os.usuario,
       os.usuario_encerra,
       os.usuario_pre_encerra,
       os.horario_parada_total,
       os.horario_parada_parcial,
       substr(vexor.converte_numero_em_horas(os.horario_parada_total), 1, 10)::varchar(10) AS desc_horario_parada_total,
       substr(vexor.converte_numero_em_horas(os.horario_parada_parcial), 1, 10)::varchar(10) AS desc_horario_parada_parcial,
       vexor_man.situacao_ordem(os.data_encerramento, os.pre_encerrado, os.normal_fixa,
                                os.codigo_responsavel_manutencao) AS situacao
  FROM vexor_man.ordem_servico os
  JOIN vexor_fis.empresa emp ON emp.codigo_empresa = os.codigo_empresa
  LEFT JOIN vexor_rh.funcionario fun ON fun.codigo_funcionario = os.codigo_funcionario
  LEFT JOIN vexor_ger.objeto_custo oc ON oc.codigo_objeto_custo = os.codigo_objeto_custo
  LEFT JOIN vexor_man.objeto_industria oi ON oi.sequencial_objeto_industria = os.sequencial_objeto_industria
  LEFT JOIN vexor_man.objeto_industria pai ON pai.sequencial_objeto_industria = oi.sequencial_objeto_pai
  LEFT JOIN vexor_man.risco_servico_os ris ON ris.sequencial_risco = os.sequencial_risco
  LEFT JOIN vexor_man.providencia_os pro ON pro.sequencial_providencia = os.sequencial_providencia
  LEFT JOIN vexor_man.seguranca_os seg ON seg.sequencial_seguranca = os.sequencial_seguranca
  LEFT JOIN vexor_man.prioridade_servico_os pri ON pri.sequencial_prioridade = os.sequencial_prioridade
  LEFT JOIN vexor_man.tipo_manutencao_os tm ON tm.sequencial_tipo_manutencao = os.sequencial_tipo_manutencao
  LEFT JOIN vexor_man.procedimento_padrao pp ON pp.sequencial_procedimento_padrao = os.sequencial_procedimento_padrao
  LEFT JOIN vexor_rh.funcionario res ON res.codigo_funcionario = os.codigo_responsavel_manutencao
  LEFT JOIN vexor_rh.funcionario res2 ON res2.codigo_funcionario = os.codigo_responsavel2_manutencao;

-- Preventive plans with their next revision (last revision plus the period; a plan never
-- revised is due at once) and the text of their maintenance type.
CREATE OR REPLACE VIEW vexor_man.v_preventiva_equipamento AS
SELECT pe.sequencial_preventiva_equipame,
       pe.sequencial_objeto_industria,
       oi.numero_tag,
       oi.codigo_cte,
       oi.descricao AS descricao_objeto_industria,
       pe.descricao,
       pe.sequencial_tipo_manutencao,
       tm.codigo_tipo_manutencao,
       tm.descricao AS descricao_tipo,
       pe.periodo,
       pe.alerta,
       pe.data_ultima_revisao,
       (coalesce(pe.data_ultima_revisao, oracle.trunc(localtimestamp(0)) - pe.periodo * interval '1 day')
          + pe.periodo * interval '1 day')::timestamp(0) AS proxima_revisao,
       pe.ativo
  FROM vexor_man.preventiva_equipamento pe
  JOIN vexor_man.objeto_industria oi ON oi.sequencial_objeto_industria = pe.sequencial_objeto_industria
  LEFT JOIN vexor_man.tipo_manutencao_os tm ON tm.sequencial_tipo_manutencao = pe.sequencial_tipo_manutencao;

-- Lubrications executed under an order, one row per execution, with what the printout
-- shows: TIPO "TROCA" or "VISTORIA", the point's period and base date, the last execution
-- of the same kind at that point (ULTIMA), the next date (base date + period), the alert
-- in days (0 when empty) and the texts of equipment, cost object, lubricant and point.
CREATE OR REPLACE VIEW vexor_man.v_lubrificacao_os AS
SELECT le.id_lubrificacao_executada,
       le.sequencial_ordem_servico,
       le.troca_vistoria,
       CASE le.troca_vistoria WHEN 'T' THEN 'TROCA' ELSE 'VISTORIA' END::varchar(10) AS tipo,
       coalesce(le.quantidade, pl.quantidade) AS quantidade,
       pl.data_base,
       pl.periodo,
       (SELECT max(u.data_execucao)
          FROM vexor_man.lubrificacao_executada u
         WHERE u.sequencial_ponto_lubrificacao = le.sequencial_ponto_lubrificacao
           AND u.troca_vistoria = le.troca_vistoria) AS ultima,
       coalesce(pl.alerta, 0) AS alerta,
       (pl.data_base + pl.periodo * interval '1 day')::timestamp(0) AS proxima,
       pl.sequencial_ponto_lubrificacao,
       pl.descricao AS desc_ponto_lubrificacao,
       lu.descricao AS desc_lubrificante,
       oi.sequencial_objeto_industria,
       (oi.numero_tag || ' - ' || oi.descricao)::varchar(140) AS desc_equipamento,
       oi.codigo_objeto_custo,
       (oc.codigo_objeto_custo || ' - ' || oc.descricao)::varchar(120) AS desc_objeto_custo
  FROM vexor_man.lubrificacao_executada le
  JOIN vexor_man.ponto_lubrificacao pl ON pl.sequencial_ponto_lubrificacao = le.sequencial_ponto_lubrificacao
  JOIN vexor_man.lubrificante lu ON lu.sequencial_lubrificante = pl.sequencial_lubrificante
  JOIN vexor_man.objeto_industria oi ON oi.sequencial_objeto_industria = pl.sequencial_objeto_industria
  LEFT JOIN vexor_ger.objeto_custo oc ON oc.codigo_objeto_custo = oi.codigo_objeto_custo;

-- The suite's windows ask the catalogue whether a table has triggers the Oracle way.
CREATE OR REPLACE VIEW public.all_triggers AS
SELECT upper(t.event_object_schema)::varchar AS table_owner,
       upper(t.event_object_table)::varchar  AS table_name,
       upper(t.trigger_name)::varchar        AS trigger_name,
       upper(t.trigger_schema)::varchar      AS owner,
       'ENABLED'::varchar                    AS status
  FROM information_schema.triggers t
 GROUP BY t.event_object_schema, t.event_object_table, t.trigger_name, t.trigger_schema;
GRANT SELECT ON public.all_triggers TO vexor_user;
